#pragma once

// The film's sound track on the music channel, and the menu music around it.

struct FIntroFile;

// Whether a music track was current when the film started.
struct FIntroSound
{
    bool bMusicWasOn = false;
};

// Stops the menu music and starts the film's MP3 track on channel 1 at full
// volume; a track that does not decode leaves the film silent. Nothing
// without a running sound system.
FIntroSound StartIntroSound(const FIntroFile& Intro);

// Stops the film's sound, gives channel 1 the music volume back and starts
// the menu music again when it played before the film.
void EndIntroSound(const FIntroSound& Sound);
