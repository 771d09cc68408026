/** Whether the Author Settings dialog is open; the menu and the name reminder open it. */
class AuthorSettingsDialogState {
  open = $state(false);
  /** Opened to set the name: the name field takes the focus rather than the panel. */
  forName = false;

  show(forName = false): void {
    this.forName = forName;
    this.open = true;
  }
}

export const authorSettingsDialog = new AuthorSettingsDialogState();
