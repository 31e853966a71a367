#pragma once
// How many processor cores this process may run on: its CPU affinity (what a container or taskset
// allows), not the machine's total.
namespace mopo {

unsigned usableCores();

}  // namespace mopo
