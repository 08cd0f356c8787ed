#pragma once
// The player screen's views as its interface file would hold them, named
// PlayerViewController::kLayoutName: the framed container with the lyrics
// view and the mixer, the mixer's row labels at its left and the transport
// row along the bottom (laid out on every device; the phone hides it). Frames
// are for the main screen's middle area; the player's layout places what
// moves.

void RegisterPlayerViewLayout();
