// Whole sessions played in process like a player: end screens, rewarded videos, wallet and stored progress.
#include <gtest/gtest.h>
