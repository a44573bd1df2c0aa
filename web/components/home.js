// The Home dashboard. Not built yet: the frame shows its container empty.

/** Draws the dashboard into `home-dashboard-content`. */
export async function renderHomeDashboard() {}
