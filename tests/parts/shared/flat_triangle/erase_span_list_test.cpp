/*
 * Appends 600 records, more than the list takes: the returned position stops at kMaxRecords, and
 * ending the list there gives a size of 499.
 */
#include <gtest/gtest.h>

#include "parts/shared/flat_triangle/erase_span_list.h"

namespace {

using flat_triangle::EraseSpanList;

TEST(EraseSpanListTest, StartsEmptyAndDropsRecordsThatWouldOverrunTheEndMark) {
  EraseSpanList l;
  EXPECT_EQ(l.size(), 0u);
  std::size_t at = 0;
  for (int i = 0; i < 600; ++i) at = l.append(at, {static_cast<std::uint16_t>(i), 1});
  EXPECT_EQ(at, EraseSpanList::kMaxRecords);
  l.end_at(at);
  EXPECT_EQ(l.size(), 499u);
}

}  // namespace
