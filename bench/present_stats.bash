# What the pacing scripts read from a span of VELLANOR_STATS lines (those of FROM to TO
# presents): the longest present (the lines' max), and how far the counter time between two
# lines strayed from their presents' periods at RATE Hz (the pacing's jitter over 30 presents).
#   bench_present_jitter FILE FROM TO RATE
bench_present_jitter() {
    grep 'vellanor: frames' "$1" | awk -v from="$2" -v to="$3" -v rate="$4" '
        $3 >= from && $3 <= to {
            if (n++ > 0) {
                off = ($5 - time) - ($3 - frames) / rate
                if (off < 0) off = -off
                if (off > worst) worst = off
            }
            if ($3 > from && $12 > max) max = $12
            frames = $3; time = $5
        }
        END {
            printf "present: max %.3f ms; %d stats lines 30 presents apart, each within %.3f ms of 30 periods\n",
                max, n, worst * 1000 }'
}
