mopo_fuzzer(track_map mopo_scenes)
