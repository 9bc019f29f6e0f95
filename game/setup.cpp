#include "setup.h"

#include "sound.h"

bool runSetup() {
  // As if "run" were chosen with the start-up settings: choosing run starts the music.
  playMusic(0);
  return true;
}
