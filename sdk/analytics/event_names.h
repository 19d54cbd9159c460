// The analytics service's standard event and parameter names.
#pragma once

namespace sdk::analytics {

// Gives the earn, spend and tutorial events and their parameters one spelling each as compile-time
// string constants; inline lets the including source files share them without duplicate
// definitions.
inline constexpr const char* kEventEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr const char* kEventSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr const char* kEventTutorialBegin = "tutorial_begin";
inline constexpr const char* kEventTutorialComplete = "tutorial_complete";

inline constexpr const char* kParameterVirtualCurrencyName = "virtual_currency_name";
inline constexpr const char* kParameterValue = "value";
inline constexpr const char* kParameterItemName = "item_name";

}  // namespace sdk::analytics
