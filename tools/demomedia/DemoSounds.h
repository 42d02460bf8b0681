#pragma once

// The demo show's sounds, made here so that the demo needs no media files: a short tune
// as a Standard MIDI File (played through the sound font) and a chime as a WAV file.

#include <QByteArray>

namespace demomedia {

// A format-0 MIDI file: a melody over a bass line, about 16 seconds, meant to loop.
QByteArray TuneMidi();

// A 16-bit mono 44.1 kHz WAV: two bell-like notes, about 0.7 seconds.
QByteArray ChimeWav();

}  // namespace demomedia
