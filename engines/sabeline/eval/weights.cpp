#include "eval/weights.h"

namespace sabeline {

int material_scale = 256;
int MAT_MG[12];
int MAT_EG[12];
int PST_MG[12][64];
int PST_EG[12][64];
int K1[8] = {1, 3, 1, 0, 0, 1, 3, 1};

namespace {

constexpr int PAWN_R1[8] = {0, 0, 0, 1, 2, 3, 4, 5};
constexpr int PAWN_F1[8] = {-2, -1, 0, 1, 1, 0, -1, -2};
constexpr int PAWN_R2[8] = {0, 0, 1, 2, 3, 4, 5, 6};
constexpr int KNIGHT_N[8] = {-4, -2, 0, 1, 1, 0, -2, -4};
constexpr int BISHOP_B[8] = {-3, -1, 0, 1, 1, 0, -1, -3};
constexpr int ROOK_RF[8] = {0, 1, 2, 3, 3, 2, 1, 0};
constexpr int ROOK_RR[8] = {0, 0, 0, 1, 1, 4, 10, 4};
constexpr int KING_KF[8] = {-2, -1, 0, 2, 2, 0, -1, -2};
constexpr int KING_KR[8] = {-4, -2, 0, 2, 2, 3, 2, 1};

void white_square_values(int type, int sq, int& mg, int& eg)
{
    int f = file_of(sq), r = rank_of(sq);
    mg = eg = 0;
    switch (type) {
    case PAWN: {
        mg = 10 * PAWN_R1[r];
        constexpr int centre[6] = {26, 29, 19, 20, 35, 36}; // c4 f4 d3 e3 d5 e5
        for (int c : centre)
            if (sq == c)
                mg += 10;
        eg = PAWN_F1[f] + PAWN_R2[r];
        break;
    }
    case KNIGHT:
        mg = eg = 5 * (KNIGHT_N[f] + KNIGHT_N[r]);
        break;
    case BISHOP:
        mg = 4 * (BISHOP_B[f] + BISHOP_B[r]);
        if (f == r || f + r == 7)
            mg += 16;
        eg = 7 * (BISHOP_B[f] + BISHOP_B[r]);
        break;
    case ROOK:
        mg = 7 * (ROOK_RF[f] + ROOK_RR[r]);
        break;
    case QUEEN:
        break;
    case KING:
        mg = r == 0 ? 17 * K1[f] : 0;
        eg = 10 * (KING_KF[f] + KING_KR[r]);
        break;
    }
}

} // namespace

void init_material_and_square_tables()
{
    for (int type = PAWN; type <= KING; ++type) {
        int mg = BASE_MATERIAL_MG[type], eg = BASE_MATERIAL_EG[type];
        if (material_scale != 256) {
            mg = mg * material_scale / 256;
            eg = eg * material_scale / 256;
        }
        MAT_MG[piece_code(type, WHITE)] = mg;
        MAT_EG[piece_code(type, WHITE)] = eg;
        MAT_MG[piece_code(type, BLACK)] = -mg;
        MAT_EG[piece_code(type, BLACK)] = -eg;
        for (int sq = 0; sq < 64; ++sq) {
            int smg, seg;
            white_square_values(type, sq, smg, seg);
            PST_MG[piece_code(type, WHITE)][sq] = smg;
            PST_EG[piece_code(type, WHITE)][sq] = seg;
            PST_MG[piece_code(type, BLACK)][63 - sq] = -smg;
            PST_EG[piece_code(type, BLACK)][63 - sq] = -seg;
        }
    }
}

} // namespace sabeline

namespace sabeline {

void init_other_eval_tables();

void init_eval_tables()
{
    init_material_and_square_tables();
    init_other_eval_tables();
}

} // namespace sabeline
