"""The viewer's table as a screen reader finds it over AT-SPI, for the screen reader's test and
the installed package's check. Its importer has made sure that the bindings are there (Debian's
python3-gi and gir1.2-atspi-2.0)."""
import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def find_table(pid):
    """The first table of the application that process PID runs, or None while it shows none."""
    desktop = Atspi.get_desktop(0)
    for index in range(desktop.get_child_count()):
        application = desktop.get_child_at_index(index)
        if application is None or application.get_process_id() != pid:
            continue
        pending = [application]
        while pending:
            node = pending.pop()
            if node is None:
                continue
            if node.get_role() == Atspi.Role.TABLE:
                return node
            # Never walk into a table's cells: a log may have millions.
            pending.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
    return None
