"""Times the program's command-line tools beside the tools a user might pick
instead, each as a whole process from start to exit, the way a user's run is
timed. bench/compare.sh builds the tools and makes the inputs, then runs this.

Each pair runs interleaved, ours then theirs, RUNS times (A B A B ...), so that
a change of the host's speed over minutes falls on both alike. A run is timed
by the clock (wall) and by the kernel's accounting of the finished process
(CPU: user and system, its waited-for children included; peak resident set).
Each figure is the median of the runs. The 1-minute load average is read before
every run; its lowest and highest are shown with the pair, as the machine may
be shared. Floors are timed the same way, after the pair.
"""

import json
import os
import statistics
import subprocess
import sys
import time


class Command:
    """A program with its arguments, environment additions and the files its
    standard input and output come from and go to."""

    def __init__(self, name, argv, env=None, env_from=None, stdin=None, stdout=None):
        self.name = name
        self.argv = argv
        self.env = dict(env or {})
        # Variables taken from this process's environment under another name:
        # a password is named in the pairs' file, never written there.
        for variable, source in (env_from or {}).items():
            self.env[variable] = os.environ.get(source, "")
        self.stdin = stdin
        self.stdout = stdout


def run_once(command):
    """Runs the command once; returns (wall s, CPU s, peak MB). Raises
    RuntimeError with its error output when it fails."""
    env = dict(os.environ)
    env.update(command.env)
    stdin = open(command.stdin, "rb") if command.stdin else subprocess.DEVNULL
    stdout = open(command.stdout, "wb") if command.stdout else subprocess.DEVNULL
    try:
        start = time.monotonic()
        process = subprocess.Popen(command.argv, env=env, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
        # The error output is read while the process runs, so that a process
        # that writes much of it never waits on a full pipe.
        errors = process.stderr.read()
        _, status, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        process.returncode = os.waitstatus_to_exitcode(status)
    finally:
        if command.stdin:
            stdin.close()
        if command.stdout:
            stdout.close()
    if process.returncode != 0:
        raise RuntimeError("%s failed (exit %d):\n%s" % (command.name, process.returncode,
                                                          errors.decode("utf-8", "replace")[-4000:]))
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


class Figures:
    def __init__(self, command):
        self.command = command
        self.samples = []

    def add(self, sample):
        self.samples.append(sample)

    def median(self, column):
        return statistics.median(sample[column] for sample in self.samples)


def time_pair(ours, other, runs, floors=()):
    """Runs the pair interleaved, then each floor; returns the figures of all
    and the load averages seen."""
    figures = [Figures(ours)] + ([Figures(other)] if other else [])
    loads = []
    for _ in range(runs):
        for figure in figures:
            loads.append(os.getloadavg()[0])
            figure.add(run_once(figure.command))
    floor_figures = [Figures(floor) for floor in floors]
    for _ in range(runs):
        for figure in floor_figures:
            loads.append(os.getloadavg()[0])
            figure.add(run_once(figure.command))
    return figures, floor_figures, loads


def print_pair(task, figures, floor_figures, loads, note=None):
    print()
    print("%s  (load %.1f-%.1f)" % (task, min(loads), max(loads)))
    for figure in figures + floor_figures:
        print("  %-44s %9.3f %9.3f %9.1f" % (figure.command.name, figure.median(0), figure.median(1),
                                          figure.median(2)))
    if len(figures) == 2:
        ours, other = figures
        ratio = lambda column: other.median(column) / ours.median(column) if ours.median(column) else float("inf")
        print("  %-44s %9.2f %9.2f %9.2f" % ("ratio (%s / %s)" % (other.command.name.split()[0],
                                                                   ours.command.name.split()[0]),
                                              ratio(0), ratio(1), ratio(2)))
    if note:
        print("  (%s)" % note)


def main():
    plan = json.load(open(sys.argv[1]))
    runs = plan["runs"]
    print("%s; each pair %d times interleaved (A B A B ...); medians of the runs;" % (plan["title"], runs))
    print("ratio above 1: Quintor is faster or smaller; floors run after their pair.")
    print("  %-44s %9s %9s %9s" % ("program", "wall s", "CPU s", "peak MB"))
    failed = False
    for pair in plan["pairs"]:
        command = lambda c: Command(c["name"], c["argv"], c.get("env"), c.get("env_from"), c.get("stdin"),
                                    c.get("stdout"))
        ours = command(pair["ours"]) if pair.get("ours") else None
        other = command(pair["other"]) if pair.get("other") else None
        floors = [command(c) for c in pair.get("floors", [])]
        try:
            if ours:
                figures, floor_figures, loads = time_pair(ours, other, runs, floors)
            else:
                figures, floor_figures, loads = time_pair(other, None, runs, floors)
        except RuntimeError as error:
            print()
            print("%s: %s" % (pair["task"], error))
            failed = True
            continue
        print_pair(pair["task"], figures, floor_figures, loads, pair.get("note"))
        sys.stdout.flush()
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
