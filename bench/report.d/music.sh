# Music: the heap one tune holds while it plays, streamed, against the whole loop it once was; and
# the work of getting the five tunes ready against making them whole.
run music_bench
echo "music_bytes_per_playing_tune $(python3 -c "print(round($(field music_bench BM_StreamBlock/iterations:60 held_bytes_playing) / 1024))") kB (whole loop: $(python3 -c "print(round($(field music_bench BM_WholeTunes/iterations:3 held_bytes_per_tune) / 1024))") kB)"
echo "music_block_ms $(field music_bench BM_StreamBlock/iterations:60 real_time) ms per half second"
echo "music_prepare_vs_whole $(ratio "$(field music_bench BM_PrepareTunes/iterations:3 real_time)" "$(field music_bench BM_WholeTunes/iterations:3 real_time)") ratio"
