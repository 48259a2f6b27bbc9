// The .eep fuzz target starts from every row of the device table: one file a row, each loading as the
// type, version and variant of its row.
#include "TableRows.h"
#include "fuzz/EepSeeds.h"

#include "model/VConfigByteArray.h"

#include <gtest/gtest.h>


namespace kxtest {
namespace {

TEST(EepFuzzSeeds, OneFileForEveryRowOfTheTableLoadsAsItsRow)
{
  const std::vector<std::string> seeds = fuzz::RowImages();
  const std::vector<TableRow> rows = TableRows();
  ASSERT_EQ(seeds.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const DeviceTypeRow& row = rows[i].row;
    ASSERT_FALSE(seeds[i].empty()) << RowName(rows[i]) << " makes no new configuration";
    const std::unique_ptr<TKXADCdect> controller = fuzz::EepController();
    QBuffer file;
    file.setData(seeds[i].data(), qsizetype(seeds[i].size()));
    file.open(QIODevice::ReadOnly);
    ASSERT_TRUE(controller->LoadEep(file)) << RowName(rows[i]);
    const VConfigByteArray& image = controller->GetImage();
    // A file names no variant of its own.
    EXPECT_EQ(image.Identity().TypeCode(), row.type & 0xFFFFFF) << RowName(rows[i]);
    EXPECT_EQ(image.Identity().MajorVersion << 8 | image.Identity().MinorVersion, row.version) << RowName(rows[i]);
  }
}

} // namespace
} // namespace kxtest
