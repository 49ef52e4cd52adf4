#include "game.h"

int main() {
    zebb::ZebbMain();
    return 0;
}
