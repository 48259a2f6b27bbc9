/*
 * Moves a transfer position past bytes whose action mask asks for no work, stopping at the first
 * one that does or at the end of the ranges.
 */
#include "protocol/KxImageEngine.h"

#include "platform/DebugNote.h"

int TKXImageEngine::GetTransferPosition()
{
  // TransferPosition itself moves, so the next call resumes from there.
  SkipUnneeded(TransferPosition);
  return TransferPosition;
}

void TKXImageEngine::SkipUnneeded(int& Position)
{
  bool noted = false;
  while (Position < lengthReading) {
    if (GetActionMask(Position) & kxMaskNeedsRead) break;
    if (!ReadRequest && !noted) {
      DebugNote("lengthReading ma byt 0");
      noted = true;
    }
    ++Position;
  }
  noted = false;
  while (Position < lengthWriting) {
    if (GetActionMask(Position) & (kxMaskNeedsRead | kxMaskNeedsWrite)) break;
    if (!WriteRequest && !noted) {
      DebugNote("lengthWriting ma byt 0");
      noted = true;
    }
    ++Position;
  }
}

#include "moc_KxImageEngine.cpp"
