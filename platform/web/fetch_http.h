// The browser's HTTP client for the SDKs (sdk::MakeHttpClient, in fetch_http.cpp). On a simulated clock a
// fetch's answer falls due at a fixed latency after its request, as in headless runs; the browser may
// deliver it later than that, so a loop on that clock asks here before moving time on.
#pragma once

namespace platform::web {

// The earliest simulated time at which an answer still on its way falls due; infinity when none is.
// A loop must not run the clock up to that time before the answer is in.
double EarliestAwaitedAnswer();

}  // namespace platform::web
