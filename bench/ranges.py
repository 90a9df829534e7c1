#!/usr/bin/env python3
"""The range (lowest-highest) of every benchmark's time and counters over several runs.

    build-release/bench/vellanor_bench --benchmark_out=run-1.json --benchmark_out_format=json
    ... (once a run) ...
    bench/ranges.py run-*.json
"""
import json
import sys
from collections import defaultdict


def main(paths):
    values = defaultdict(lambda: defaultdict(list))
    order = []
    skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads",
            "iterations", "family_index", "per_family_instance_index", "aggregate_name",
            "time_unit", "label", "error_occurred", "error_message", "cpu_time"}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                name = b["name"]
                if name not in values:
                    order.append(name)
                for key, value in b.items():
                    if key not in skip and isinstance(value, (int, float)):
                        values[name][key if key != "real_time" else "time_" + b["time_unit"]].append(value)
    for name in order:
        parts = []
        for key, seen in values[name].items():
            parts.append(f"{key} {min(seen):.4g}-{max(seen):.4g}")
        print(f"{name} ({len(next(iter(values[name].values())))} runs): " + ", ".join(parts))


if __name__ == "__main__":
    main(sys.argv[1:])
