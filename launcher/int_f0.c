/* int_f0: issues interrupt F0h from a program that the launcher runs and
   prints AX afterwards (decimal).
     int_f0 s 40    set the music's volume to 40 (prints 40)
     int_f0 -       one step quieter
     int_f0 +       one step louder (any command other than s and -)
   The command is one character (AL); the optional number is AH (0..255). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "launcher/int_f0_client.h"

int main(int argc, char** argv) {
  long ah = 0;
  long ax;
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
  ax = int_f0((unsigned char)argv[1][0], (unsigned char)ah);
  if (ax < 0) {
    fprintf(stderr, "int_f0: no interrupt F0h channel (%s is not set); run this from the launcher\n",
            INT_F0_CHANNEL_VARIABLE);
    return 1;
  }
  printf("%ld\n", ax);
  return 0;
}
