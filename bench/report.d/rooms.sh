# Room relay figures, for 16-rider rooms at 20 Hz with race-size records, the room service against a
# bare ENet relay under the same load in the same run:
# - rooms_riders_per_core: riders one relay core carries at the relay's measured CPU cost at 960 riders;
# - rooms_relay_p99_ms: send-to-receive p99 at that load;
# - rooms_vs_bare_enet: rooms_riders_per_core over the bare relay's figure at the same load;
# - rooms_riders_within_2ms, bare_riders_within_2ms: the largest load run whose p99 stayed within 2 ms
#   with 99% of copies delivered (needs a quiet machine: generator threads share its cores).
run rooms_bench --benchmark_enable_random_interleaving=true
python3 - "$out/rooms_bench.json" <<'PY'
import json, sys
rows = json.load(open(sys.argv[1]))["benchmarks"]
def at(kind, riders):
    return next((r for r in rows if r["name"].startswith(f"{kind}/{riders}/")), {})
def within(kind):
    ok = [r["riders"] for r in rows if r["name"].startswith(kind + "/") and r.get("relay_p99_ms", 1e9) <= 2.0
          and r.get("delivered", 0) >= 0.99]
    return int(max(ok, default=0))
rooms, bare = at("BM_RoomsRelay", 960), at("BM_BareRelay", 960)
nan = float("nan")
print(f"rooms_riders_per_core {rooms.get('riders_per_core', nan):.0f} riders")
print(f"rooms_relay_p99_ms {rooms.get('relay_p99_ms', nan):.2f} ms")
ratio = rooms.get("riders_per_core", nan) / bare.get("riders_per_core", nan) if bare else nan
print(f"rooms_vs_bare_enet {ratio:.3f} ratio")
print(f"rooms_riders_within_2ms {within('BM_RoomsRelay')} riders")
print(f"bare_riders_within_2ms {within('BM_BareRelay')} riders")
PY
