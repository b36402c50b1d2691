#pragma once
// Process-wide game state that outlives a scene. Nothing here is saved; every
// process starts from the initial values in GameGlobals.cpp.

constexpr int No_Selection = 11;   // nothing chosen in a category
constexpr int Paint_Removed = 0;   // eye shadow or blush removed in the makeup studio

extern int Hair_No;
extern int EyeBall_No;
extern int EyeLash_No;
extern int EyeShadow_No;
extern int EyeBrow_No;
extern int EyeLiner_No;
extern int Blush_No;
extern int Lipstik_No;
extern int Earing_No;
extern int Necklase_No;
extern int Shose_No;
extern int Prop_No;
extern int Stocking_No;
extern int Dress_No;
extern int Body_No;

extern int Current_level;
extern int currentScreen;

extern bool isIphone5;
extern int iphone5_Pos;

extern bool isSoundOnOff;
extern bool isMusicOnOff;

// Authoring counters; they only feed log lines.
extern int temp;
extern int c;

namespace makeover {
// Every global above back to its initial value, as a new process has them
// (a host that starts the game again in the same process).
void resetGlobals();

float posX();
float posY();
}  // namespace makeover

// Design-space factors, read from the window size at each use.
#define POSX (makeover::posX())
#define POSY (makeover::posY())
#define designScale ((POSX + POSY) / 2)
