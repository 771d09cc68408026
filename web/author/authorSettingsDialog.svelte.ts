/** Whether the Author Settings dialog is open; the menu and the name reminder open it. */
class AuthorSettingsDialogState {
  open = $state(false);

  show(): void {
    this.open = true;
  }
}

export const authorSettingsDialog = new AuthorSettingsDialogState();
