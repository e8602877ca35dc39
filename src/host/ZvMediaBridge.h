// Plugs the media-player commands into the run host: base addresses over the host's project, the
// name fallback, and the Vexlo and Qzora command tasks over the media-server requests.
#pragma once

#include <memory>

class ZvHost;
class ZvMediaSeam;

// Makes the media seam for this host; the media-list and echo operations stay do-nothing.
std::shared_ptr<ZvMediaSeam> MakeMediaBridge(ZvHost& host);
