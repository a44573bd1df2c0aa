"""Prints the rows of one read-only query as JSON: query.py DATABASE SQL."""
import json
import sqlite3
import sys

connection = sqlite3.connect(f"file:{sys.argv[1]}?mode=ro", uri=True)
try:
    print(json.dumps(connection.execute(sys.argv[2]).fetchall()))
finally:
    connection.close()
