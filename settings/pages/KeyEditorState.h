#pragma once
// Whether the program's key-function editor is open over the pages: presses on the
// pressure curve and the test canvas are ignored meanwhile.
bool IsKeyEditorOpen();
