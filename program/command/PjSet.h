#pragma once
// Set operations on one projector, on the connection a multi list holds for
// it, or (pjIndex -1 with a nonzero mode) on every open connection, with the
// outcome then asked per connection. The record takes the new state only
// where the projector accepted it.
#include <cstdint>

// mode: 0 the current connection (CurCommHandle), else the multi list.
int32_t PjPowerSet(int16_t pjIndex, int16_t value, int16_t errMode, int16_t mode);
// kind: 0 all three, 1 picture, 2 sound, 3 on-screen.
int32_t PjMuteSet(int16_t pjIndex, int16_t kind, int16_t value, int16_t errMode, int16_t mode);
// 0 or -1.
int32_t PjGainSet(int16_t pjIndex, int32_t gainNo, int16_t value, int16_t errMode);
// errMode 2 keeps -110 quiet.
int32_t PjInputSet(int16_t pjIndex, int16_t code, int16_t errMode, int16_t mode);
// name: at most 48 bytes are sent, always followed by a zero byte.
int32_t PjNameSet(int16_t pjIndex, const uint8_t* name, std::size_t nameLen, int16_t errMode);
// pjIndex kByHandle (-999): the record that holds the current connection.
void PjErrorShow(int32_t code, int32_t pjIndex);
// 0 ready, -1 no answer, -2 cooling, -3 not on, -4 already on, -99 not a multi command.
int16_t MultiReadyCheck(int16_t listPos, int32_t cmdCode);
