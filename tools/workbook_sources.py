"""Workbooks for catalog-transfer: sheets of .xlsx (openpyxl, streamed) and
.ods (odfpy) files read as tables, and the export's .xlsx workbook."""
import datetime
import os


class SheetSource:
    """Rows of one sheet: (line, cells) with the spreadsheet's own row numbers."""

    def __init__(self, label, rows, total=None):
        self.label, self._rows, self.total, self.line = label, rows, total, 0

    def header(self):
        for line, cells in self._rows:
            self.line = line
            return list(cells)
        return []

    def rows(self):
        for line, cells in self._rows:
            self.line = line
            yield line, list(cells)

    def progress(self):
        return min(self.line / self.total, 1.0) if self.total else None


def sheets(path, tables_by_lower, table_names, fatal):
    """(table, make source) for every sheet of the workbook at PATH."""
    name = os.path.basename(path)
    if path.lower().endswith(".xlsx"):
        titles, open_sheet = _xlsx(path, fatal)
    else:
        titles, open_sheet = _ods(path, fatal)
    found = []
    for title in titles:
        table = tables_by_lower.get(title.strip().lower())
        if table is None:
            raise fatal(f"{name}: the sheet '{title}' is named after no table ({table_names})")
        found.append((table, lambda t=title: open_sheet(t)))
    return found


def _xlsx(path, fatal):
    try:
        import openpyxl
    except ImportError:
        raise fatal("workbooks need python3-openpyxl (apt-get install python3-openpyxl)") from None
    try:
        book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    except Exception as error:  # the library raises many kinds for a damaged file
        raise fatal(f"{os.path.basename(path)}: not a readable .xlsx workbook ({error})") from None

    def open_sheet(title):
        sheet = book[title]
        rows = ((number, cells) for number, cells in
                enumerate(sheet.iter_rows(values_only=True), start=1))
        return SheetSource(f"{os.path.basename(path)}[{title}]", rows, sheet.max_row)

    return book.sheetnames, open_sheet


def _ods(path, fatal):
    try:
        from odf import opendocument, teletype
        from odf.table import Table, TableRow
    except ImportError:
        raise fatal("workbooks need python3-odf (apt-get install python3-odf)") from None
    try:
        document = opendocument.load(path)
    except Exception as error:
        raise fatal(f"{os.path.basename(path)}: not a readable .ods workbook ({error})") from None
    tables = {t.getAttribute("name"): t for t in document.spreadsheet.getElementsByType(Table)}

    def value(cell):
        if cell.qname[1] == "covered-table-cell":
            return None  # hidden under a merged cell
        kind = cell.getAttribute("valuetype")
        if kind in ("float", "currency", "percentage"):
            return cell.getAttribute("value")
        if kind == "date":
            return datetime.date.fromisoformat(cell.getAttribute("datevalue")[:10])
        paragraphs = [teletype.extractText(p) for p in cell.childNodes if p.qname[1] == "p"]
        return "\n".join(paragraphs) if paragraphs else None

    def cells_of(row):
        cells = []
        for cell in row.childNodes:
            if cell.qname[1] not in ("table-cell", "covered-table-cell"):
                continue
            repeat = int(cell.getAttribute("numbercolumnsrepeated") or 1)
            content = value(cell)
            # An office suite pads a row to the sheet's width with one repeated empty cell.
            cells.extend([content] * (repeat if content is not None or repeat < 100 else 1))
        return cells

    def rows_of(table):
        number = 0
        for row in table.getElementsByType(TableRow):
            repeat = int(row.getAttribute("numberrowsrepeated") or 1)
            cells = cells_of(row)
            if not any(c is not None for c in cells):
                number += repeat  # the empty rows an office suite pads a sheet with
                continue
            for _ in range(repeat):
                number += 1
                yield number, cells

    def open_sheet(title):
        return SheetSource(f"{os.path.basename(path)}[{title}]", rows_of(tables[title]))

    return list(tables), open_sheet


def write_xlsx(path, tables, catalog, fatal):
    """One sheet per table, typed cells, written as the rows stream by."""
    try:
        import openpyxl
        from openpyxl.cell import WriteOnlyCell
    except ImportError:
        raise fatal("workbooks need python3-openpyxl (apt-get install python3-openpyxl)") from None
    book = openpyxl.Workbook(write_only=True)
    for table in tables:
        sheet = book.create_sheet(table.name)
        sheet.append([c.name for c in table.columns])
        kinds = [c.kind for c in table.columns]
        for row in catalog.export_rows(table):
            sheet.append([_cell(sheet, kind, v, WriteOnlyCell) for kind, v in zip(kinds, row)])
    book.save(path + ".new")
    os.replace(path + ".new", path)


def _cell(sheet, kind, value, cell_type):
    if value is None:
        return None
    if kind == "date":
        return value if isinstance(value, datetime.date) else datetime.date.fromisoformat(value)
    if kind == "money":
        return float(value) if isinstance(value, str) else value
    if kind == "text" and value.startswith("="):
        # A name is never a formula.
        cell = cell_type(sheet, value=value)
        cell.data_type = "s"
        return cell
    return value
