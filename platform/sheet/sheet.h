#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/cell_value.h"

namespace platform::sheet {

class Workbook;
class Worksheet;

inline constexpr long kMaxRows = 1048576;
inline constexpr long kMaxColumns = 16384;  // column XFD

// A rectangle of cells on one worksheet (1-based, inclusive).
class Range {
 public:
  Range(Worksheet& sheet, long top, long left, long bottom, long right);

  // The top-left cell's value.
  CellValue value() const;
  // Writes exactly the given value into every cell of the range.
  void setValue(const CellValue& value);
  // Empties every cell of the range.
  void clear();
  // Puts the range's values on the application's clipboard; with a filter that hides
  // rows, only the visible rows, packed together.
  void copy() const;
  // Writes the clipboard's values with the range's top-left cell as their top-left cell.
  void pasteSpecialValues(bool transpose = false);
  // Switches the worksheet's filter on (over this range) or off, showing every row.
  void autoFilter();
  // Filters this range on its `field`-th column; "<>" keeps the rows that are not blank.
  void autoFilter(int field, std::string_view criteria1);

  long top() const { return top_; }
  long left() const { return left_; }
  long bottom() const { return bottom_; }
  long right() const { return right_; }
  Worksheet& worksheet() const { return *sheet_; }

 private:
  Worksheet* sheet_;
  long top_, left_, bottom_, right_;
};

// One worksheet: a sparse store of cells, by row then column.
class Worksheet {
 public:
  explicit Worksheet(Workbook& book, std::string name = {});

  // An A1 text in any letter case, "$" allowed: "B7", "I28:Adg40", "R:r", "$AH$1:$AH$3000".
  Range range(std::string_view a1);
  Range cells(long row, long column);

  CellValue cell(long row, long column) const;
  void setCell(long row, long column, const CellValue& value);

  const std::string& name() const { return name_; }
  Workbook& workbook() const { return *book_; }
  // ... (store and filter details are private to the module)

 private:
  friend class Range;
  friend class Workbook;
  Workbook* book_;
  std::string name_;
};

// A workbook: its worksheets in tab order (chart sheets not counted) and its file.
class Workbook {
 public:
  Workbook();
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Reads an .xlsx or .xlsm file; a file that cannot be read whole fails.
  static std::unique_ptr<Workbook> load(const std::filesystem::path& file);
  // A workbook described by a `.cells` fixture text or file.
  static std::unique_ptr<Workbook> fromCells(std::string_view text);
  static std::unique_ptr<Workbook> fromCellsFile(const std::filesystem::path& file);

  // Writes to `file` (atomically) and makes it the workbook's file.
  void saveAs(const std::filesystem::path& file);
  // Writes back to the workbook's own file, keeping `<name>.bak` of the first overwrite.
  void save();
  bool changed() const;

  int worksheetCount() const;
  // 1-based, chart sheets not counted.
  Worksheet& worksheet(int position);
  const std::filesystem::path& file() const;
};

// The spreadsheet application, living in this process.
class Application {
 public:
  // The running instance, or nullptr when none runs.
  static Application* running();
  // Starts a new invisible instance, which becomes the running one.
  static Application& start();
  // Puts a workbook in place as the active workbook of a running instance.
  static Application& install(std::unique_ptr<Workbook> workbook);
  // No instance runs any more.
  static void reset();
  // At the end of the program: writes every changed workbook back to its file.
  static void saveChangedWorkbooks();

  // A name with one leading backslash resolves against the drive root.
  Workbook& open(std::string_view fileName);
  Workbook& activeWorkbook();
  // Worksheets(position) of the active workbook.
  Worksheet& worksheet(int position);
  bool visible() const;
};

}  // namespace platform::sheet
