# The frames between the server and its check workers: both decoders and a worker's reading loop.
mopo_fuzzer(check_frame mopo_backend)
