import { clipboardReadText, clipboardWriteText } from './bridge';

/**
 * Writes plain text through the shell's clipboard, else the web view's own. Resolves with
 * whether either write succeeded; a failure is never reported to the user.
 */
export async function writeClipboardText(text: string): Promise<boolean> {
  try {
    await clipboardWriteText(text);
    return true;
  } catch {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      return false;
    }
  }
}

/** The clipboard's plain text, or "" when neither clipboard can be read. */
export async function readClipboardText(): Promise<string> {
  try {
    return await clipboardReadText();
  } catch {
    try {
      return await navigator.clipboard.readText();
    } catch {
      return '';
    }
  }
}
