#pragma once
// splash: the intro and the message screen after a level.

#include <string>

extern std::string introMessage;  // empty: the intro; else the message shown
extern float introTime;           // the screen's timer
extern bool introFadingOut;       // the timer has turned and now falls

void showMessage(const std::string& text);
void updateIntro(float dt);
void drawIntro();
// The credit lines shown by the intro and the menu.
extern const char* const authorCredit;
extern const char* const eventCredit1;
extern const char* const eventCredit2;
