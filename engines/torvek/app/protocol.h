#pragma once
// The protocol the engine speaks at the moment (the controller sets it).

namespace torvek {

enum Protocol : int { ProtocolNone = 0, ProtocolConsole = 1, ProtocolUci = 2, ProtocolXBoard = 3 };

extern int CurrentProtocol;

} // namespace torvek
