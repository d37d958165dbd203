#pragma once

// The tanh curve's pieces, shared by the Shaper's portable and AVX-512 files (its own
// files only).

#include <algorithm>

namespace shaping
{
// The pieces of Shaper::tanhOfStep: k from 0 to 16383 in pieces of 1024, from there in
// pieces of 4096; the slots past the last piece hold 1. Each piece's polynomial is in
// d = k - centre, where centre is a k at which tanh lies within a small fraction of a
// unit in the last place of a float (that float is the value), so that value + d p (d)
// needs no second constant. The coefficients were fitted to tanh at every k of the piece
// (weighted least squares, in units of the last place) and rounded to float. The last
// piece, where tanh rounds to 1 from k = 57670 on, shares its neighbour's centre and was
// fitted for the least absolute error, so that its values cross to 1 once, where tanh
// does: the table's clamp takes every value past the last distinct one to be 1.
struct TanhPieces
{
    alignas (64) float centre[32];
    alignas (64) float value[32];
    alignas (64) float coefficient[5][32]; // of d, d^2, .. d^5
};
inline constexpr TanhPieces tanhPieces = {
    {
        0.0f,     1767.0f,  2465.0f,  3825.0f,  4629.0f,  5514.0f,  6852.0f,  7855.0f,
        8664.0f,  9898.0f,  10714.0f, 11707.0f, 12963.0f, 14071.0f, 14822.0f, 15751.0f,
        18847.0f, 22083.0f, 26787.0f, 30294.0f, 33901.0f, 38341.0f, 42514.0f, 46786.0f,
        51936.0f, 55452.0f, 55452.0f, 61440.0f, 61440.0f, 61440.0f, 61440.0f, 61440.0f,
    },
    {
        0x0p+0f,        0x1.13bfbp-2f,  0x1.77fd3ep-2f, 0x1.121d4ap-1f, 0x1.3ce566p-1f, 0x1.64e54ap-1f,
        0x1.94531cp-1f, 0x1.af0158p-1f, 0x1.bff78cp-1f, 0x1.d3911ep-1f, 0x1.dd3a7ap-1f, 0x1.e64594p-1f,
        0x1.ee7b2cp-1f, 0x1.f38bc2p-1f, 0x1.f6204p-1f,  0x1.f8989p-1f,  0x1.fd2c6ep-1f, 0x1.fef854p-1f,
        0x1.ffc354p-1f, 0x1.ffebb8p-1f, 0x1.fff96ep-1f, 0x1.fffe5cp-1f, 0x1.ffff8ep-1f, 0x1.ffffe2p-1f,
        0x1.fffffap-1f, 0x1.fffffep-1f, 0x1.fffffep-1f, 0x1p+0f,        0x1p+0f,        0x1p+0f,
        0x1p+0f,        0x1p+0f,
    },
    {
        {
            0x1.47ae14p-13f, 0x1.2feb16p-13f, 0x1.1b80a6p-13f, 0x1.d38362p-14f, 0x1.944d5cp-14f,
            0x1.50ec7ap-14f, 0x1.ed53fp-15f,  0x1.7de472p-15f, 0x1.335912p-15f, 0x1.b34096p-16f,
            0x1.57f866p-16f, 0x1.00d664p-16f, 0x1.60a5e6p-17f, 0x1.f7ea22p-18f, 0x1.908a46p-18f,
            0x1.2d13c4p-18f, 0x1.cdd144p-20f, 0x1.51275ap-21f, 0x1.36926ep-23f, 0x1.9f51c8p-25f,
            0x1.0d1c6p-26f,  0x1.0ccbe2p-28f, 0x1.23d5bap-30f, 0x1.3332e8p-32f, 0x1.eb8d8cp-35f,
            0x1.47a82ap-36f, 0x1.4757c6p-36f, 0x0p+0f,         0x0p+0f,         0x0p+0f,
            0x0p+0f,         0x0p+0f,
        },
        {
            0x1.200deap-45f,  -0x1.a3073ep-28f, -0x1.0a7bf6p-27f, -0x1.406192p-27f, -0x1.404decp-27f,
            -0x1.2c9ddap-27f, -0x1.f2a946p-28f, -0x1.9b7e6p-28f,  -0x1.58346p-28f,  -0x1.fcc628p-29f,
            -0x1.9a6198p-29f, -0x1.383b76p-29f, -0x1.b3f1c6p-30f, -0x1.3aa93cp-30f, -0x1.f6cdccp-31f,
            -0x1.7bce5cp-31f, -0x1.25e8p-32f,   -0x1.aeaac8p-34f, -0x1.8d4578p-36f, -0x1.09bf2cp-37f,
            -0x1.5881c8p-39f, -0x1.581454p-41f, -0x1.758c1ap-43f, -0x1.89336cp-45f, -0x1.3bfd2cp-47f,
            -0x1.a21eeap-49f, -0x1.9ebb66p-49f, 0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
        {
            -0x1.65fb0ap-40f, -0x1.03c35cp-40f, -0x1.70c39ap-41f, -0x1.1e3b22p-43f, 0x1.07a0d2p-43f,
            0x1.50d626p-42f,  0x1.d54dfp-42f,   0x1.d5b18p-42f,   0x1.b33ec4p-42f,  0x1.6504bap-42f,
            0x1.2dc1f6p-42f,  0x1.de9d2p-43f,   0x1.5a52b6p-43f,  0x1.feb9aep-44f,  0x1.9c6e4ep-44f,
            0x1.3ab2cp-44f,   0x1.ef0452p-46f,  0x1.6ebdc4p-47f,  0x1.525886p-49f,  0x1.c64db2p-51f,
            0x1.265ebep-52f,  0x1.2626a8p-54f,  0x1.3f6626p-56f,  0x1.4ff894p-58f,  0x1.0a51bp-60f,
            0x1.666e54p-62f,  0x1.4e46eap-62f,  0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
        {
            0x1.5b4bdap-61f,  0x1.9a2dbcp-54f,  0x1.cf49c8p-54f,  0x1.9075f6p-54f,  0x1.298696p-54f,
            0x1.64731cp-55f,  0x1.17daccp-57f,  -0x1.c694e2p-58f, -0x1.bbd194p-57f, -0x1.16d1c8p-56f,
            -0x1.0f7c34p-56f, -0x1.e134eep-57f, -0x1.7c2ba2p-57f, -0x1.25b78ap-57f, -0x1.e689bp-58f,
            -0x1.7b0bc8p-58f, -0x1.39692ap-59f, -0x1.d59d78p-61f, -0x1.b87c8cp-63f, -0x1.255f74p-64f,
            -0x1.735368p-66f, -0x1.791a2ep-68f, -0x1.9b585ep-70f, -0x1.b2b92p-72f,  -0x1.0914d6p-74f,
            -0x1.fb37bp-76f,  -0x1.562cf4p-76f, 0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
        {
            0x1.c21452p-67f,  0x1.0e599ep-67f,  0x1.e67d9p-71f,   -0x1.2a4c3ap-68f, -0x1.bc58dcp-68f,
            -0x1.9b0e58p-68f, -0x1.244354p-68f, -0x1.527542p-69f, -0x1.2658p-70f,   -0x1.780ee8p-73f,
            0x1.267036p-72f,  0x1.ec19fcp-72f,  0x1.0aff6cp-71f,  0x1.f4273cp-72f,  0x1.9d55bep-72f,
            0x1.49b604p-72f,  0x1.59b496p-73f,  0x1.a07422p-75f,  0x1.d9220ep-77f,  0x1.08bf0cp-78f,
            0x1.29835cp-80f,  0x1.47d52cp-82f,  0x1.6cddf8p-84f,  0x1.955d46p-86f,  0x1.9799fep-87f,
            0x1.8c234ap-90f,  0x1.556a5p-91f,   0x0p+0f,          0x0p+0f,          0x0p+0f,
            0x0p+0f,          0x0p+0f,
        },
    },
};

inline int tanhPieceOf (int k) noexcept
{
    return std::min (k >> 10, (k >> 12) + 12);
}
} // namespace shaping
