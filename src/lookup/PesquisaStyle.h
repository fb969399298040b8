#pragma once

// Search style of the pick-list dialogs: only the grid, or the grid with the word-search bar.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };
