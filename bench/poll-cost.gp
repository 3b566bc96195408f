# The poll's cost against its floors, from poll_benchmark's plot data.
#   gnuplot -c poll-cost.gp DATA PNG
set terminal pngcairo size 900,560 font "Sans,11"
set output ARG2
set title "One poll, native Release build: time per poll (median)"
set xlabel "gamepads"
set ylabel "microseconds"
set xtics ("0" 0, "1" 1, "4" 4, "8" 8, "16" 16)
set xrange [0:16.5]
set yrange [0:*]
set key top left
set grid
plot ARG1 using 1:($2/1000) with linespoints lw 2 pt 7 lc rgb "#c0392b" title "poll through the module's export", \
     ARG1 using 1:($3/1000) with linespoints lw 2 pt 5 lc rgb "#2471a3" title "floor (a): the library's dump alone", \
     ARG1 using 1:($4/1000) with linespoints lw 2 pt 9 lc rgb "#229954" title "floor (b): direct byte writer", \
     ARG1 using 1:(2*$3/1000) with lines dt 2 lw 1 lc rgb "#2471a3" title "2 x floor (a): the limit at 4 gamepads"
