"""Times the program's command-line tools beside the tools a user might pick
instead, each as a whole process from start to exit, the way a user's run is
timed. bench/compare.sh builds the tools and makes the inputs, then runs this.

Every command of a pair, and the floors beside it, runs once untimed first
(a warm-up: files in the page cache, the server's caches filled), then RUNS
times in rounds: each round runs all of them once, and the order turns by one
each round (A B F, B F A, F A B, ...), so that no command always runs first
and a change of the host's speed over minutes falls on all alike. A run is
timed by quintor_benchrun, a small C program that forks the command: the clock
(wall), the kernel's accounting of the finished process (CPU: user and system,
its waited-for children included; peak resident set). A command forked by a
large process would be charged with that process's memory, which is why this
script never forks the measured command itself. Each figure is the median of
the runs. The 1-minute load average is read before every run; its lowest and
highest are shown with the pair, as the machine may be shared.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile


class Command:
    """A program with its arguments, environment additions and the files its
    standard input and output come from and go to."""

    def __init__(self, name, argv, env=None, env_from=None, stdin=None, stdout=None, probe=False):
        self.name = name
        # The command prints the window's longest block: read from its output.
        self.probe = probe
        self.argv = argv
        self.env = dict(env or {})
        # Variables taken from this process's environment under another name:
        # a password is named in the pairs' file, never written there.
        for variable, source in (env_from or {}).items():
            self.env[variable] = os.environ.get(source, "")
        self.stdin = stdin
        self.stdout = stdout


def run_once(runner, command):
    """Runs the command once under the runner; returns (wall s, CPU s, peak
    MB). Raises RuntimeError with its error output when it fails."""
    env = dict(os.environ)
    env.update(command.env)
    stdin = open(command.stdin, "rb") if command.stdin else subprocess.DEVNULL
    stdout = open(command.stdout, "wb") if command.stdout else (subprocess.PIPE if command.probe else subprocess.DEVNULL)
    with tempfile.NamedTemporaryFile("r", prefix="benchrun-", suffix=".txt") as result:
        try:
            # The error output is read while the process runs, so that a
            # process that writes much of it never waits on a full pipe.
            process = subprocess.run([runner, result.name, *command.argv], env=env, stdin=stdin, stdout=stdout,
                                     stderr=subprocess.PIPE)
        finally:
            if command.stdin:
                stdin.close()
            if command.stdout:
                stdout.close()
        if process.returncode != 0:
            raise RuntimeError("%s failed (exit %d):\n%s" % (command.name, process.returncode,
                                                              process.stderr.decode("utf-8", "replace")[-4000:]))
        wall, user, system, peak_kb, _ = result.read().split()
    block = None
    if command.probe:
        for line in process.stdout.decode("utf-8", "replace").splitlines():
            if "longest block:" in line:
                block = float(line.split("longest block:")[1].split()[0])
    return float(wall), float(user) + float(system), int(peak_kb) / 1024.0, block


class Figures:
    def __init__(self, command):
        self.command = command
        self.samples = []

    def add(self, sample):
        self.samples.append(sample)

    def median(self, column):
        return statistics.median(sample[column] for sample in self.samples)


def time_together(runner, commands, runs):
    """Runs every command once untimed, then RUNS rounds of all of them, the
    order turned by one each round; returns their figures (in the order
    given) and the load averages seen."""
    figures = [Figures(command) for command in commands]
    for figure in figures:
        run_once(runner, figure.command)
    loads = []
    for round_number in range(runs):
        turn = round_number % len(figures)
        for figure in figures[turn:] + figures[:turn]:
            loads.append(os.getloadavg()[0])
            figure.add(run_once(runner, figure.command))
    return figures, loads


def print_ratio(top, bottom, goal=None):
    """The medians of `top` over those of `bottom` (wall, CPU, peak), with
    the goal the line is read against."""
    ratio = lambda column: top.median(column) / bottom.median(column) if bottom.median(column) else float("inf")
    label = "ratio (%s / %s)" % (top.command.name.split()[0], bottom.command.name.split()[0])
    print("  %-44s %9.2f %9.2f %9.2f%s" % (label, ratio(0), ratio(1), ratio(2),
                                           "   goal: %s" % goal if goal else ""))


def print_pair(task, figures, pair_count, loads, notes, ratios, goal):
    print()
    print("%s  (load %.1f-%.1f)" % (task, min(loads), max(loads)))
    for figure in figures:
        print("  %-44s %9.3f %9.3f %9.1f" % (figure.command.name, figure.median(0), figure.median(1),
                                          figure.median(2)))
    if pair_count >= 2:
        print_ratio(figures[1], figures[0], goal)
    # Further ratios between commands of the same rounds, by name.
    named = {figure.command.name: figure for figure in figures}
    for top, bottom, goal in ratios:
        print_ratio(named[top], named[bottom], goal)
    for figure in figures:
        blocks = [sample[3] for sample in figure.samples if sample[3] is not None]
        if blocks:
            print("  %s: the window's longest block %.0f ms (median), %.0f ms (highest)   goal: under 100 ms" % (
                figure.command.name, statistics.median(blocks), max(blocks)))
    for note in notes:
        print("  (%s)" % note)


def main():
    plan = json.load(open(sys.argv[1]))
    runner = plan["runner"]
    runs = plan["runs"]
    print("%s; each pair and its floors %d times in rounds, the order turned each round, after a warm-up run;"
          % (plan["title"], runs))
    print("medians of the runs; ratio above 1: Quintor is faster or smaller.")
    print("  %-44s %9s %9s %9s" % ("program", "wall s", "CPU s", "peak MB"))
    failed = False
    for skipped in plan.get("skipped", []):
        print()
        print(skipped)
    for pair in plan["pairs"]:
        command = lambda c: Command(c["name"], c["argv"], c.get("env"), c.get("env_from"), c.get("stdin"),
                                    c.get("stdout"), c.get("probe", False))
        pair_commands = [command(pair[side]) for side in ("ours", "other") if pair.get(side)]
        # Commands timed in the same rounds as the pair, for the ratios.
        more = [command(c) for c in pair.get("more", [])]
        floors = [command(c) for c in pair.get("floors", [])]
        notes = list(pair.get("notes", []))
        try:
            figures, loads = time_together(runner, pair_commands + more + floors, runs)
        except RuntimeError as error:
            print()
            print("%s: %s" % (pair["task"], error))
            failed = True
            continue
        print_pair(pair["task"], figures, len(pair_commands), loads, notes, pair.get("ratios", []),
                   pair.get("goal"))
        sys.stdout.flush()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
