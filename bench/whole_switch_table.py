#!/usr/bin/env python3
"""The whole switch's figures at 64, 4,096 and 16,384 ports, as a table.

Runs build/opt/bench/whole_switch_bench pinned to one CPU (taskset), the
sizes interleaved within each round, and keeps the minimum of the rounds
for each figure (CPU time: the machine may be shared); the single changes run QOS_BENCH_CHANGES times each
(--changes, the readiness flip --readiness times).

    bench/whole_switch_table.py [--bench PATH] [--cpu N] [--rounds 3]
                                [--changes 20000] [--readiness 200]
                                [--json FILE]
"""
import argparse
import json
import os
import subprocess
import sys

STARTUP_SIZES = [64, 4096, 16384]
CHANGE_SIZES = [64, 4096]
CHANGES = [
    ("an interface policer naming another profile", "IntfPolicerNamesAnotherProfile", ""),
    ("a port with its own policer joining a LAG with a LAG policer (per member)",
     "PortJoinsOrLeavesLag", ""),
    ("a port with its own policer joining a LAG with a LAG policer (aggregate)",
     "PortJoinsOrLeavesLag", "/aggregateLag:1"),
    ("an interface's shape rate", "IntfShapeRate", ""),
    ("a PFC port setting", "PfcPortSetting", ""),
    ("a 4-port input leaving (and returning)", "SmallInputLeavesOrReturns", ""),
    ("the hardware readiness flipping, per interface", "HwReadinessFlips", ""),
]


def run(bench, cpu, regex, changes):
    env = dict(os.environ, QOS_BENCH_CHANGES=str(changes))
    out = subprocess.run(
        ["taskset", "-c", str(cpu), bench, "--benchmark_filter=" + regex,
         "--benchmark_format=json"],
        env=env, check=True, capture_output=True, text=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def keep_min(best, key, value):
    if key not in best or value < best[key]:
        best[key] = value


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bench", default="build/opt/bench/whole_switch_bench")
    ap.add_argument("--cpu", type=int, default=2)
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--changes", type=int, default=20000)
    ap.add_argument("--readiness", type=int, default=200)
    ap.add_argument("--json")
    args = ap.parse_args()
    best = {}
    for r in range(args.rounds):
        for size in STARTUP_SIZES:
            res = run(args.bench, args.cpu, f"^BM_WholeSwitchStartUp/{size}/", args.changes)
            for name, b in res.items():
                mode = "aggregate" if "aggregateLag:1" in name else "per member"
                keep_min(best, ("startUpPerPort", mode, size), b["perPort"] * 1e6)
                keep_min(best, ("xBareWrite", mode, size), b["xBareWrite"])
                keep_min(best, ("agentKiBPerPort", mode, size), b["agentKiBPerPort"])
        for size in CHANGE_SIZES:
            names = "|".join(sorted({c[1] for c in CHANGES} - {"HwReadinessFlips"}))
            res = run(args.bench, args.cpu, f"^BM_WholeSwitch/({names})/{size}(/|$)",
                      args.changes)
            # A flip reaches every interface: a few hundred make a long run.
            res.update(run(args.bench, args.cpu, f"^BM_WholeSwitch/HwReadinessFlips/{size}/",
                           args.readiness))
            for _, change, suffix in CHANGES:
                n = args.readiness if change == "HwReadinessFlips" else args.changes
                b = res.get(f"BM_WholeSwitch/{change}/{size}{suffix}/iterations:{n}")
                if b is None:
                    continue
                per = b["perIntf"] * 1e6 if change == "HwReadinessFlips" else b["cpu_time"]
                keep_min(best, (change + suffix, size), per)
        print(f"round {r + 1} done", file=sys.stderr)

    def cell(key):
        v = best.get(key)
        return "–" if v is None else f"{v:.2f}"

    print("| figure | 64 | 4,096 | 16,384 | ratio |")
    print("|---|---|---|---|---|")
    for mode in ("per member", "aggregate"):
        k = lambda s: ("startUpPerPort", mode, s)
        print(f"| start-up per port, µs ({mode}) | {cell(k(64))} | {cell(k(4096))} | "
              f"{cell(k(16384))} | {best[k(4096)] / best[k(64)]:.2f} / "
              f"{best[k(16384)] / best[k(64)]:.2f} |")
        k = lambda s: ("xBareWrite", mode, s)
        print(f"| start-up ÷ bare write ({mode}) | {cell(k(64))} | {cell(k(4096))} | "
              f"{cell(k(16384))} | – |")
        k = lambda s: ("agentKiBPerPort", mode, s)
        print(f"| agent heap after start-up, KiB per port ({mode}) | {cell(k(64))} | "
              f"{cell(k(4096))} | {cell(k(16384))} | – |")
    for label, change, suffix in CHANGES:
        k = lambda s: (change + suffix, s)
        ratio = best[k(4096)] / best[k(64)] if k(64) in best and k(4096) in best else float("nan")
        print(f"| {label}, µs | {cell(k(64))} | {cell(k(4096))} | – | {ratio:.2f} |")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"|".join(map(str, k)): v for k, v in best.items()}, f, indent=1)


if __name__ == "__main__":
    main()
