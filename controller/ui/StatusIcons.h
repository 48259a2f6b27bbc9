#pragma once
#include <QImage>
#include <vector>

// The status icons of the main window's image, in the controller's numbering: 0 connected and idle,
// 1 to 7 further frames of the connecting animation (0 to 7), 8 to 15 the modem animation, 16 no
// device, 17 disconnected, 18 to 25 the transfer animation. 32 by 32 pixels each.
std::vector<QImage> StatusIcons();
