# The room codec's decoder: every packet a peer could send to the room service or to a game.
# Seeds: fuzz/corpus/rooms/ (one encoded message of every kind, and stream records).
mopo_fuzzer(rooms mopo_net)
