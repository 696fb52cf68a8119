/** Stand-in for a page that a later update delivers; it says so plainly. */
export function PendingPage({ title }: { title: string }) {
  return (
    <section className="mx-auto max-w-3xl p-6 md:p-10">
      <h1 className="text-2xl font-semibold">{title}</h1>
      <p className="mt-2 text-muted-foreground">This page is coming in a later update.</p>
    </section>
  )
}
