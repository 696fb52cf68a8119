/** Root component: mounts the application into "root". The route table and layout grow here. */
export function App() {
  return (
    <main className="flex min-h-screen items-center justify-center">
      <h1 className="text-2xl font-semibold">Halvex Agent</h1>
    </main>
  )
}
