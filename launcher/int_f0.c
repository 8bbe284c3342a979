/* int_f0: issues interrupt F0h from a program that the launcher runs and
   prints AX afterwards (decimal).
     int_f0 s 40    set the music's volume to 40 (prints 40)
     int_f0 -       one step quieter
     int_f0 +       one step louder (any command other than s and -)
   The command is one character (AL); the optional number is AH (0..255). */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include "launcher/int_f0_client.h"

/* Why descriptor `fd` cannot be the channel, or NULL when it can: the
   launcher's channel is a local stream socket. */
static const char* not_a_channel(int fd) {
  int value = 0;
  socklen_t size = sizeof value;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &value, &size) != 0) {
    if (errno == EBADF) return "which is not open";
    if (errno == ENOTSOCK) return "which is not a socket";
    return strerror(errno);
  }
  if (value != SOCK_STREAM) return "which is not a stream socket";
#ifdef SO_DOMAIN
  size = sizeof value;
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &value, &size) == 0 && value != AF_UNIX) return "which is not a local socket";
#endif
  return NULL;
}

#define RUN_FROM_THE_LAUNCHER "; run this from the launcher\n"

int main(int argc, char** argv) {
  long ah = 0;
  long ax;
  const char* variable = getenv(INT_F0_CHANNEL_VARIABLE);
  const char* why;
  if (argc < 2 || argc > 3 || strlen(argv[1]) != 1) {
    fprintf(stderr, "usage: int_f0 COMMAND [AH]   (COMMAND: s, -, or any other character; AH 0..255)\n");
    return 2;
  }
  if (argc == 3) {
    char* end = NULL;
    ah = strtol(argv[2], &end, 0);
    if (*end != '\0' || ah < 0 || ah > 255) {
      fprintf(stderr, "int_f0: AH must be a number from 0 to 255, not \"%s\"\n", argv[2]);
      return 2;
    }
  }
  if (variable == NULL || *variable == '\0') {
    fprintf(stderr, "int_f0: no interrupt F0h channel (%s is not set)" RUN_FROM_THE_LAUNCHER, INT_F0_CHANNEL_VARIABLE);
    return 1;
  }
  if (int_f0_channel() < 0) {
    fprintf(stderr, "int_f0: no interrupt F0h channel (%s is \"%s\", not a descriptor number)" RUN_FROM_THE_LAUNCHER,
            INT_F0_CHANNEL_VARIABLE, variable);
    return 1;
  }
  why = not_a_channel(int_f0_channel());
  if (why != NULL) {
    fprintf(stderr, "int_f0: no interrupt F0h channel (%s is %s, %s)" RUN_FROM_THE_LAUNCHER, INT_F0_CHANNEL_VARIABLE,
            variable, why);
    return 1;
  }
  ax = int_f0((unsigned char)argv[1][0], (unsigned char)ah);
  if (ax < 0) {
    if (errno == EPIPE)
      fprintf(stderr, "int_f0: the interrupt F0h channel is closed (the launcher no longer waits for this program)\n");
    else
      fprintf(stderr, "int_f0: the interrupt F0h channel failed: %s\n", strerror(errno));
    return 1;
  }
  printf("%ld\n", ax);
  return 0;
}
