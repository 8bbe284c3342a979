/*
 * Interrupt F0h for a program that the launcher runs (DOS 4B00h).
 *
 * While the launcher waits for its child, the child can reach the emulated
 * PC's software interrupt F0h, where the music player listens while music
 * plays:
 *   AL = 's' (73h): master volume := AH; AX comes back holding that value
 *   AL = '-' (2Dh): master volume - 1, not below 0
 *   any other AL:   master volume + 1, not above 64
 *
 * The channel: the child's environment holds DEMO_INT_F0_FD=<n>, a file
 * descriptor (3) of a stream socket. A request is two bytes written to it,
 * AL then AH; the answer is two bytes read from it, AL then AH of AX after
 * the interrupt. Requests are served one at a time, in order, within about a
 * millisecond, by whatever handler vector F0h holds at that moment, exactly
 * as an `int F0h` would be; with no handler installed the answer is the
 * request unchanged. Requests may be written ahead of their answers: up to
 * 256 answers wait to be read (in all, whatever room the socket itself has),
 * and while they do, further requests stay unread. The emulated PC runs in
 * real time while the child runs, so the music plays on; the child ends the
 * wait by ending, and from then on the channel takes no more requests (a
 * process it left running with the channel gets EPIPE).
 *
 * This header has no dependencies beyond POSIX and compiles as C or C++.
 */
#ifndef LAUNCHER_INT_F0_CLIENT_H
#define LAUNCHER_INT_F0_CLIENT_H

#include <errno.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#define INT_F0_CHANNEL_VARIABLE "DEMO_INT_F0_FD"

/* The channel's file descriptor, or -1 when this program was not started
   with one. */
static inline int int_f0_channel(void) {
  const char* text = getenv(INT_F0_CHANNEL_VARIABLE);
  char* end = NULL;
  long fd;
  if (text == NULL || *text == '\0') return -1;
  fd = strtol(text, &end, 10);
  if (*end != '\0' || fd < 0 || fd > 1023) return -1;
  return (int)fd;
}

/* Issues interrupt F0h with AL and AH; returns AX after it (0..65535), or -1
   when there is no channel or it broke (errno EPIPE when it closed). */
static inline long int_f0(unsigned char al, unsigned char ah) {
  unsigned char bytes[2];
  size_t done = 0;
  int fd = int_f0_channel();
  if (fd < 0) return -1;
  bytes[0] = al;
  bytes[1] = ah;
  while (done < 2) {
    ssize_t n = send(fd, bytes + done, 2 - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == ECONNRESET) errno = EPIPE;
    if (n <= 0) return -1;
    done += (size_t)n;
  }
  done = 0;
  while (done < 2) {
    ssize_t n = read(fd, bytes + done, 2 - done);
    if (n < 0 && errno == EINTR) continue;
    /* A launcher that closed its end with the request still unread resets
       the connection: that too is a channel that has closed. */
    if (n == 0 || (n < 0 && errno == ECONNRESET)) errno = EPIPE;
    if (n <= 0) return -1;
    done += (size_t)n;
  }
  return (long)bytes[0] | ((long)bytes[1] << 8);
}

#endif /* LAUNCHER_INT_F0_CLIENT_H */
