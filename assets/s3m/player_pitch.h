// How the demo's player and its GF1 card turn a note into a playback rate:
// period from the note and the sample's C4 speed, frequency-control value
// from the period, and the card's step of (value >> 1) / 512 samples per
// output sample at 44,100 Hz. Every stage truncates, so some notes come out a
// few cents off.
#pragma once

#include <cstdint>

namespace s3m {

// Samples per second at which the card plays `note` (S3M note byte) of a
// sample with the given C4 speed.
double played_rate_hz(uint8_t note, uint32_t c4_speed);

}  // namespace s3m
