export interface MenuItem {
  label: string;
  action: () => void;
  /** Drawn in red for destructive actions. */
  danger?: boolean;
  /** Shown greyed; it cannot be chosen. */
  disabled?: boolean;
}
