// Dialog, control, menu and image numbers of Cartwyn.
#pragma once

namespace cid {
inline constexpr int IDD_TEST_DIALOG = 102;
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDR_MAINFRAME = 128;
} // namespace cid
