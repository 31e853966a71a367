mopo_fuzzer(script_line mopo_engine)
