# The back-end's JSON handlers and the client's reply parsers, on the server library.
mopo_fuzzer(backend mopo_backend)
