# shellcheck shell=bash
# Sourced by the suite's fixtures. free_port FIRST FOLDER: a free TCP port of 127.0.0.1
# taken from the folder's name within FIRST to FIRST + 19999, so that the fixtures of one
# suite and of two build trees do not meet, and the next one along where that is taken.
free_port() {
    local port=$(($1 + 0x$(echo -n "$2" | md5sum | cut -c1-4) % 20000))
    for _ in $(seq 1 50); do
        (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
        port=$((port + 1))
    done
    echo "$port"
}
