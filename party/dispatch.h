// The party message dispatcher: each received message by kind to its handler.
#pragma once

// The message lies in msg_in; slot is the sending peer.
void net_dispatch(int slot, int len, int kind);
