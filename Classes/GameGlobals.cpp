/*
 * Holds the selections and screen settings that the scenes share, and works out the factors from
 * design units to window units.
 */
#include "GameGlobals.h"

#include "engine/scene/Director.h"

int Hair_No = No_Selection;
int EyeBall_No = No_Selection;
int EyeLash_No = No_Selection;
int EyeShadow_No = No_Selection;
int EyeBrow_No = No_Selection;
int EyeLiner_No = No_Selection;
int Blush_No = No_Selection;
int Lipstik_No = No_Selection;
int Earing_No = No_Selection;
int Necklase_No = No_Selection;
int Shose_No = No_Selection;
int Prop_No = No_Selection;
int Stocking_No = No_Selection;
// Dress and body start with picture 1 instead of No_Selection, so the girl has both from the
// start.
int Dress_No = 1;
int Body_No = 1;

int Current_level = 1;
int currentScreen = 0;

bool isIphone5 = false;
int iphone5_Pos = 0;

bool isSoundOnOff = false;
bool isMusicOnOff = false;

int temp = 0;
int c = 0;

namespace makeover {

// Repeats the initial values above; a change to one must be made in both places.
void resetGlobals() {
    for (int* selection : {&Hair_No, &EyeBall_No, &EyeLash_No, &EyeShadow_No, &EyeBrow_No, &EyeLiner_No,
                           &Blush_No, &Lipstik_No, &Earing_No, &Necklase_No, &Shose_No, &Prop_No, &Stocking_No})
        *selection = No_Selection;
    Dress_No = Body_No = 1;
    Current_level = 1;
    currentScreen = 0;
    isIphone5 = false;
    iphone5_Pos = 0;
    isSoundOnOff = isMusicOnOff = false;
    temp = c = 0;
}

// Portrait design space is 768 x 1024; the side that is the longer one counts 1024.
float posX() {
    // A portrait window of 1536 x 2048 gives 1536 / 768 = 2, a landscape one of 1024 x 768 gives
    // 1. A square window divides by 1024 in both functions.
    engine::Size w = engine::Director::instance().windowSize();
    return w.width / (w.width < w.height ? 768.0f : 1024.0f);
}

float posY() {
    engine::Size w = engine::Director::instance().windowSize();
    return w.height / (w.width > w.height ? 768.0f : 1024.0f);
}

}  // namespace makeover
