mopo_fuzzer(replay_file mopo_game)
