// Plugs the media code into the run host: the media-player commands (base addresses, the name
// fallback, the Vexlo and Qzora command tasks) and the media lists of the grids.
#pragma once

#include <memory>

class ZvHost;
class ZvMediaSeam;

// Makes the media seam for this host.
std::shared_ptr<ZvMediaSeam> MakeMediaBridge(ZvHost& host);
