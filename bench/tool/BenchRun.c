/* Runs one command as a whole process and writes what it took, for
 * bench/compare.py:
 *
 *   quintor_benchrun RESULT_FILE COMMAND [ARGUMENT...]
 *
 * RESULT_FILE gets one line: the wall time, the user and system CPU time (in
 * seconds) and the peak resident set (in kilobytes) of the command, its
 * waited-for children included, and its exit status. The command's standard
 * input, output and error are this program's; it exits with the command's
 * exit status (128 plus the signal that ended it).
 *
 * It is plain C and tiny on purpose: a child starts with the memory of the
 * process that forked it counted in its peak, so a command started by a large
 * parent (the Python of compare.py, hundreds of megabytes once it has read
 * its plan and its figures) would be charged with the parent's size. Forked
 * from this program, it is charged with a megabyte at most.
 */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Seconds(struct timeval value) { return (double)value.tv_sec + (double)value.tv_usec / 1e6; }

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: quintor_benchrun RESULT_FILE COMMAND [ARGUMENT...]\n");
    return 2;
  }
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child < 0) {
    perror("quintor_benchrun: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror(argv[2]);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) != child) {
    perror("quintor_benchrun: wait4");
    return 2;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  FILE* result = fopen(argv[1], "w");
  if (result == NULL) {
    perror(argv[1]);
    return 2;
  }
  fprintf(result, "%.6f %.6f %.6f %ld %d\n",
          (double)(end.tv_sec - start.tv_sec) + (double)(end.tv_nsec - start.tv_nsec) / 1e9,
          Seconds(usage.ru_utime), Seconds(usage.ru_stime), usage.ru_maxrss, code);
  fclose(result);
  return code;
}
